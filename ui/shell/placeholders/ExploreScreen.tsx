import { PlaceholderScreen } from './PlaceholderScreen';

export default function ExploreScreen() {
  return <PlaceholderScreen screen="explore" stack={false} />;
}
