import { PlaceholderScreen } from './PlaceholderScreen';

export default function GameReviewScreen() {
  return <PlaceholderScreen screen="game-review" />;
}
