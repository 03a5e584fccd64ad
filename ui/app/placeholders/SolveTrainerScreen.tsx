import { PlaceholderScreen } from './PlaceholderScreen';

export default function SolveTrainerScreen() {
  return <PlaceholderScreen screen="solve" />;
}
