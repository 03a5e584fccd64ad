// The solve trainer: spaced repetition, the training and solve-preference stores, the solution line and
// the trainer itself, and the review list.

export * from './srs';
export * from './trainingProgress';
export * from './solvePreferences';
export * from './solutionLine';
export * from './trainer';
export * from './useSolveTrainer';
