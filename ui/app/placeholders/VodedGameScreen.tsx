import { PlaceholderScreen } from './PlaceholderScreen';

export default function VodedGameScreen() {
  return <PlaceholderScreen screen="voded-game" />;
}
