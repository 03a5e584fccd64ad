import { alertCircleOutline, checkmark, close, shareOutline } from 'ionicons/icons';
import { IconImage } from '../../shell/icons/Icon';

const ICONS = {
  close,
  checkmark,
  'share-outline': shareOutline,
  'alert-circle-outline': alertCircleOutline,
} as const;

export type BoardIconName = keyof typeof ICONS;

/** An outline icon drawn in one colour. */
export function BoardIcon({ name, size, color }: { name: BoardIconName; size: number; color: string }) {
  return <IconImage uri={ICONS[name]} name={name} size={size} color={color} style={{ flexShrink: 0 }} />;
}
