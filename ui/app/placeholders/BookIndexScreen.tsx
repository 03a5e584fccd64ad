import { PlaceholderScreen } from './PlaceholderScreen';

export default function BookIndexScreen() {
  return <PlaceholderScreen screen="book-index" />;
}
