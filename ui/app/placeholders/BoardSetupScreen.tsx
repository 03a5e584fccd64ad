import { PlaceholderScreen } from './PlaceholderScreen';

export default function BoardSetupScreen() {
  return <PlaceholderScreen screen="board-setup" />;
}
