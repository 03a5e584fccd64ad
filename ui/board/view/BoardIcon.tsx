import { alertCircleOutline, checkmark, close, shareOutline } from 'ionicons/icons';
import { standaloneIconUri } from '../../shell/icons/Icon';

const ICONS = {
  close,
  checkmark,
  'share-outline': shareOutline,
  'alert-circle-outline': alertCircleOutline,
} as const;

export type BoardIconName = keyof typeof ICONS;

/** An outline icon drawn in one colour (the icon's shape masks a coloured box). */
export function BoardIcon({ name, size, color }: { name: BoardIconName; size: number; color: string }) {
  // the icon set's images draw their outlines through style classes; spelled out, the mask keeps only the outline
  const url = `url("${standaloneIconUri(ICONS[name]).replace(/"/g, "'").replace(/#/g, '%23')}")`;
  return (
    <span
      aria-hidden
      data-icon={name}
      style={{
        display: 'inline-block',
        width: size,
        height: size,
        backgroundColor: color,
        WebkitMaskImage: url,
        maskImage: url,
        WebkitMaskSize: 'contain',
        maskSize: 'contain',
        WebkitMaskRepeat: 'no-repeat',
        maskRepeat: 'no-repeat',
        WebkitMaskPosition: 'center',
        maskPosition: 'center',
        flexShrink: 0,
      }}
    />
  );
}
