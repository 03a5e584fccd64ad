import { PlaceholderScreen } from './PlaceholderScreen';

export default function UserBookScreen() {
  return <PlaceholderScreen screen="user-book" />;
}
