import { PlaceholderScreen } from './PlaceholderScreen';

export default function VodedScreen() {
  return <PlaceholderScreen screen="voded" stack={false} />;
}
