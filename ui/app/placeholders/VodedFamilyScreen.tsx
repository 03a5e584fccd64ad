import { PlaceholderScreen } from './PlaceholderScreen';

export default function VodedFamilyScreen() {
  return <PlaceholderScreen screen="voded-family" />;
}
