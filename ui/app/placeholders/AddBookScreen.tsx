import { PlaceholderScreen } from './PlaceholderScreen';

export default function AddBookScreen() {
  return <PlaceholderScreen screen="add-book" />;
}
