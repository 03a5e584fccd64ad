import { PlaceholderScreen } from './PlaceholderScreen';

export default function HomeScreen() {
  return <PlaceholderScreen screen="home" stack={false} />;
}
