// Every persisted store of the set-up screens; imported once at start so that each is read back with the others.
export { useSavedPositionsStore } from './saved/store';
