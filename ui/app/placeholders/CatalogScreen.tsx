import { PlaceholderScreen } from './PlaceholderScreen';

export default function CatalogScreen() {
  return <PlaceholderScreen screen="library" stack={false} />;
}
