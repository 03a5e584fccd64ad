import { PlaceholderScreen } from './PlaceholderScreen';

export default function StudyViewerScreen() {
  return <PlaceholderScreen screen="study-viewer" />;
}
