import { PlaceholderScreen } from './PlaceholderScreen';

export default function ReviewScreen() {
  return <PlaceholderScreen screen="review" />;
}
