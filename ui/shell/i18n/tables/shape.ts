// The shape every string table must have: the Vietnamese base table's keys, every leaf a string.
// Annotating the other tables with this type makes the compiler reject a missing or an extra key.
//
// A text with a count is written in i18next's plural forms: "key_other" in every table (Vietnamese and
// Chinese have no other form), and "key_one" besides it in a language that has a singular (English).
import type { vi } from './vi';

type SingularForms<T> = { [K in keyof T as K extends `${infer Base}_other` ? `${Base}_one` : never]?: string };

type DeepStrings<T> = { [K in keyof T]: T[K] extends string ? string : DeepStrings<T[K]> } & SingularForms<T>;

export type StringTable = DeepStrings<typeof vi>;
