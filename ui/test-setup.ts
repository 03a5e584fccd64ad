import { configure } from '@testing-library/dom';
// Property tests run with a fixed seed, so that a run is repeatable; set FC_SEED to explore other inputs.
import fc from 'fast-check';
import { vi } from 'vitest';

const seed = process.env.FC_SEED === 'random' ? Date.now() : Number(process.env.FC_SEED ?? 20261217);
fc.configureGlobal({ seed });

// A screen's lazily loaded parts can take seconds to appear on a busy two-core machine: wait for them
// that long before a query gives up, as the slowest screens' tests already did.
configure({ asyncUtilTimeout: 15_000 });

// vi.waitFor gives up after one second unless told otherwise; a condition waited for there (a lazily
// loaded chunk, a store written back) can take longer on a busy two-core machine, so it waits as long
// as the queries and expect.poll do. A test that names its own timeout keeps it.
const waitForWithin = vi.waitFor;
vi.waitFor = ((callback, options) =>
  waitForWithin(callback, typeof options === 'number' ? options : { timeout: 15_000, ...options })) as typeof vi.waitFor;
