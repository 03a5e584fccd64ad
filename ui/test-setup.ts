// Property tests run with a fixed seed, so that a run is repeatable; set FC_SEED to explore other inputs.
import fc from 'fast-check';

const seed = process.env.FC_SEED === 'random' ? Date.now() : Number(process.env.FC_SEED ?? 20261217);
fc.configureGlobal({ seed });
