// Outline icons by name from the built-in icon set, drawn in any colour as inline SVG in the page (not
// as an image: each image would be an SVG document of its own for the web view to parse and draw).
// Add a name here (one import) before using it.

import type { CSSProperties } from 'react';
import {
  chatbubblesOutline,
  chevronBack,
  chevronForward,
  cloudDownloadOutline,
  flagOutline,
  flashOutline,
  helpCircleOutline,
  mapOutline,
  shieldHalfOutline,
  // study viewer
  bookmark,
  bookmarkOutline,
  close,
  extensionPuzzleOutline,
  move,
  pause,
  play,
  playBack,
  playForward,
  refresh,
  schoolOutline,
  settingsOutline,
  swapVertical,
  // play
  arrowUndo,
  bulbOutline,
  chevronDown,
  chevronUp,
  gameControllerOutline,
  hardwareChipOutline,
  swapHorizontal,
  // position editor, saved positions and recognition (bookmark and bookmark-outline above)
  addCircleOutline,
  arrowForward,
  backspaceOutline,
  cameraOutline,
  checkmarkCircle,
  clipboardOutline,
  createOutline,
  fileTrayOutline,
  folder,
  folderOpenOutline,
  folderOutline,
  gridOutline,
  imagesOutline,
  playOutline,
  reloadOutline,
  swapHorizontalOutline,
  swapVerticalOutline,
  trashOutline,
  warningOutline,
  // user books
  documentOutline,
  libraryOutline,
  // solve trainer
  eyeOutline,
  // library
  appsOutline,
  bookOutline,
  checkmark,
  colorWandOutline,
  gitBranchOutline,
  listOutline,
  pauseOutline,
  refreshOutline,
  scaleOutline,
  searchOutline,
  shareOutline,
  shieldCheckmarkOutline,
  shieldOutline,
  walkOutline,
} from 'ionicons/icons';

const ICONS: Record<string, string> = {
  'chevron-back': chevronBack,
  'chevron-forward': chevronForward,
  'help-circle-outline': helpCircleOutline,
  'flash-outline': flashOutline,
  'flag-outline': flagOutline,
  'shield-half-outline': shieldHalfOutline,
  'map-outline': mapOutline,
  'chatbubbles-outline': chatbubblesOutline,
  'cloud-download-outline': cloudDownloadOutline,
  // study viewer
  bookmark,
  'bookmark-outline': bookmarkOutline,
  close,
  'extension-puzzle-outline': extensionPuzzleOutline,
  move,
  pause,
  play,
  'play-back': playBack,
  'play-forward': playForward,
  refresh,
  'school-outline': schoolOutline,
  'settings-outline': settingsOutline,
  'swap-vertical': swapVertical,
  // play
  'arrow-undo': arrowUndo,
  'bulb-outline': bulbOutline,
  'chevron-down': chevronDown,
  'chevron-up': chevronUp,
  'game-controller-outline': gameControllerOutline,
  'hardware-chip-outline': hardwareChipOutline,
  'swap-horizontal': swapHorizontal,
  // position editor, saved positions and recognition
  'add-circle-outline': addCircleOutline,
  'arrow-forward': arrowForward,
  'backspace-outline': backspaceOutline,
  'camera-outline': cameraOutline,
  'checkmark-circle': checkmarkCircle,
  'clipboard-outline': clipboardOutline,
  'create-outline': createOutline,
  'file-tray-outline': fileTrayOutline,
  folder,
  'folder-open-outline': folderOpenOutline,
  'folder-outline': folderOutline,
  'grid-outline': gridOutline,
  'images-outline': imagesOutline,
  'play-outline': playOutline,
  'reload-outline': reloadOutline,
  'swap-horizontal-outline': swapHorizontalOutline,
  'swap-vertical-outline': swapVerticalOutline,
  'trash-outline': trashOutline,
  'document-outline': documentOutline,
  'library-outline': libraryOutline,
  'warning-outline': warningOutline,
  'eye-outline': eyeOutline,
  // library
  'apps-outline': appsOutline,
  'book-outline': bookOutline,
  checkmark,
  'color-wand-outline': colorWandOutline,
  'git-branch-outline': gitBranchOutline,
  'list-outline': listOutline,
  'pause-outline': pauseOutline,
  'refresh-outline': refreshOutline,
  'scale-outline': scaleOutline,
  'search-outline': searchOutline,
  'share-outline': shareOutline,
  'shield-checkmark-outline': shieldCheckmarkOutline,
  'shield-outline': shieldOutline,
  'walk-outline': walkOutline,
};

export type IconName = string;

/**
 * The icon set's images draw through style classes of its own web component; spell those classes out
 * as attributes so the image stands alone.
 */
export function standaloneIconUri(uri: string): string {
  return uri
    .replace("class='ionicon'", "fill='black' stroke='black' stroke-width='0'")
    .replace("class='ionicon ionicon-fill-none'", "fill='none' stroke='black' stroke-width='0'")
    .replace(/class='ionicon-fill-none ionicon-stroke-width'/g, "fill='none' stroke-width='32'")
    .replace(/class='ionicon-fill-none'/g, "fill='none'")
    .replace(/class='ionicon-stroke-width'/g, "stroke-width='32'");
}

interface IconShape {
  viewBox: string;
  /** The root's own fill (none for a root drawn in outline only). */
  fill: string;
  /** The shapes inside the root, drawn in the current colour. */
  body: string;
}

const shapes = new Map<string, IconShape | null>();

/** The shapes of an icon-set image (a data URI of an SVG document), read once per image. */
export function iconShape(uri: string): IconShape | null {
  let shape = shapes.get(uri);
  if (shape !== undefined) return shape;
  const svg = standaloneIconUri(uri.slice(uri.indexOf(',') + 1)).replace(/'black'/g, "'currentColor'");
  const root = /^<svg\b([^>]*)>([\s\S]*)<\/svg>\s*$/.exec(svg);
  const viewBox = root ? /viewBox='([^']*)'/.exec(root[1]) : null;
  shape = root && viewBox ? { viewBox: viewBox[1], fill: /fill='none'/.test(root[1]) ? 'none' : 'currentColor', body: root[2] } : null;
  shapes.set(uri, shape);
  return shape;
}

/** An icon-set image drawn in one colour, as SVG in the page, scaled to fit a square box. */
export function IconImage({ uri, name, size, color = 'currentColor', style }: { uri: string | undefined; name: string; size: number; color?: string; style?: CSSProperties }) {
  const shape = uri ? iconShape(uri) : null;
  return (
    <span
      aria-hidden="true"
      data-icon={name}
      style={{ display: 'inline-block', width: size, height: size, flex: '0 0 auto', color, ...style }}
    >
      {shape && (
        <svg
          viewBox={shape.viewBox}
          width="100%"
          height="100%"
          fill={shape.fill}
          stroke="currentColor"
          strokeWidth={0}
          style={{ display: 'block' }}
          dangerouslySetInnerHTML={{ __html: shape.body }}
        />
      )}
    </span>
  );
}

export function Icon({ name, size = 24, color = 'currentColor', style }: { name: IconName; size?: number; color?: string; style?: CSSProperties }) {
  return <IconImage uri={ICONS[name]} name={name} size={size} color={color} style={style} />;
}
