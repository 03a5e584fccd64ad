import { PlaceholderScreen } from './PlaceholderScreen';

export default function BookGuideScreen() {
  return <PlaceholderScreen screen="book-guide" />;
}
