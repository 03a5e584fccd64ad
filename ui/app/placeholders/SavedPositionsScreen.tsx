import { PlaceholderScreen } from './PlaceholderScreen';

export default function SavedPositionsScreen() {
  return <PlaceholderScreen screen="saved-positions" />;
}
