import { PlaceholderScreen } from './PlaceholderScreen';

export default function UserBookItemScreen() {
  return <PlaceholderScreen screen="user-book-item" />;
}
