// Outline icons by name from the built-in icon set, drawn in any colour (the icon's shape masks a
// coloured box). Add a name here (one import) before using it.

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
 * as attributes so the image stands alone (it is used as a mask, so only its shape matters).
 */
export function standaloneIconUri(uri: string): string {
  return uri
    .replace("class='ionicon'", "fill='black' stroke='black' stroke-width='0'")
    .replace("class='ionicon ionicon-fill-none'", "fill='none' stroke='black' stroke-width='0'")
    .replace(/class='ionicon-fill-none ionicon-stroke-width'/g, "fill='none' stroke-width='32'")
    .replace(/class='ionicon-fill-none'/g, "fill='none'")
    .replace(/class='ionicon-stroke-width'/g, "stroke-width='32'");
}

export function Icon({ name, size = 24, color = 'currentColor', style }: { name: IconName; size?: number; color?: string; style?: CSSProperties }) {
  const uri = ICONS[name];
  const mask = uri ? `url("${standaloneIconUri(uri).replace(/"/g, "'").replace(/#/g, '%23')}") center / contain no-repeat` : undefined;
  return (
    <span
      aria-hidden="true"
      data-icon={name}
      style={{
        display: 'inline-block',
        width: size,
        height: size,
        flex: '0 0 auto',
        backgroundColor: color,
        mask,
        WebkitMask: mask,
        ...style,
      }}
    />
  );
}
