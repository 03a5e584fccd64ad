// The shape every string table must have: the Vietnamese base table's keys, every leaf a string.
// Annotating the other tables with this type makes the compiler reject a missing or an extra key.
import type { vi } from './vi';

type DeepStrings<T> = { [K in keyof T]: T[K] extends string ? string : DeepStrings<T[K]> };

export type StringTable = DeepStrings<typeof vi>;
