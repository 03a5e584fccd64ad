import { PlaceholderScreen } from './PlaceholderScreen';

export default function HistoryScreen() {
  return <PlaceholderScreen screen="history" stack={false} />;
}
