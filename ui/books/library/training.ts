// The training records behind the progress marks, read from the solve trainer's store.

import { useTrainingProgressStore } from '../trainer/trainingProgress';
import type { TrainingRecords } from './progress';

export interface TrainingRecordsView {
  records: TrainingRecords;
  /** The records have been read back; before that no count is shown. */
  ready: boolean;
}

export function useTrainingRecords(): TrainingRecordsView {
  const records = useTrainingProgressStore((s) => s.records);
  const ready = useTrainingProgressStore((s) => s._hasHydrated);
  return { records, ready };
}
