import { PlaceholderScreen } from './PlaceholderScreen';

export default function VodedSessionScreen() {
  return <PlaceholderScreen screen="voded-session" />;
}
