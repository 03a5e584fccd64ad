import { PlaceholderScreen } from './PlaceholderScreen';

export default function PlayScreen() {
  return <PlaceholderScreen screen="play" />;
}
