import { alertCircleOutline, checkmark, close, shareOutline } from 'ionicons/icons';

const ICONS = {
  close,
  checkmark,
  'share-outline': shareOutline,
  'alert-circle-outline': alertCircleOutline,
} as const;

export type BoardIconName = keyof typeof ICONS;

/** An outline icon drawn in one colour (the icon's shape masks a coloured box). */
export function BoardIcon({ name, size, color }: { name: BoardIconName; size: number; color: string }) {
  const url = `url("${ICONS[name]}")`;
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
