import { configure } from '@testing-library/dom';
// Property tests run with a fixed seed, so that a run is repeatable; set FC_SEED to explore other inputs.
import fc from 'fast-check';

const seed = process.env.FC_SEED === 'random' ? Date.now() : Number(process.env.FC_SEED ?? 20261217);
fc.configureGlobal({ seed });

// A screen's lazily loaded parts can take seconds to appear on a busy two-core machine: wait for them
// that long before a query gives up, as the slowest screens' tests already did.
configure({ asyncUtilTimeout: 15_000 });
