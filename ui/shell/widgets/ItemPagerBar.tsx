// Previous and next item of a book, with the busy state that keeps the buttons off while the next item
// arrives (the viewer, the solve trainer, opening games and play from a book item).

import { useEffect, useRef, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { Icon } from '../icons/Icon';
import { MaxContentWidth, useBoardPalette, woodControlChrome } from '../theme';

/** How long the pager stays busy after the shown item changed. */
export const ITEM_SWITCH_MS = 140;

export type PagerBusy = 'prev' | 'next' | null;

/** The pager's busy state: set on a press, cleared ITEM_SWITCH_MS after the shown item changed. */
export function useItemPagerSwitch(itemId: number, onPrev?: () => void, onNext?: () => void) {
  const [busy, setBusy] = useState<PagerBusy>(null);
  const shownId = useRef(itemId);
  useEffect(() => {
    if (shownId.current === itemId) return;
    shownId.current = itemId;
    if (busy == null) return;
    const timer = setTimeout(() => setBusy(null), ITEM_SWITCH_MS);
    return () => clearTimeout(timer);
  }, [itemId, busy]);
  return {
    busy,
    prev: onPrev
      ? () => {
          setBusy('prev');
          onPrev();
        }
      : undefined,
    next: onNext
      ? () => {
          setBusy('next');
          onNext();
        }
      : undefined,
  };
}

function PagerButton({ side, onPress, disabled }: { side: 'prev' | 'next'; onPress?: () => void; disabled: boolean }) {
  const { t } = useTranslation();
  const palette = useBoardPalette();
  const chrome = woodControlChrome(palette);
  const icon = <Icon name={side === 'prev' ? 'chevron-back' : 'chevron-forward'} size={14} />;
  return (
    <button
      type="button"
      data-testid={`pager-${side}`}
      disabled={!onPress || disabled}
      onClick={onPress}
      style={{
        flex: '1 1 0',
        minHeight: 32,
        borderRadius: 8,
        border: `1px solid ${chrome.borderColor}`,
        background: chrome.backgroundColor,
        color: chrome.color,
        opacity: onPress ? (disabled ? 0.6 : 1) : 0.3,
        fontSize: 13,
        fontWeight: 600,
        display: 'inline-flex',
        alignItems: 'center',
        justifyContent: 'center',
        gap: 4,
        cursor: onPress && !disabled ? 'pointer' : 'default',
      }}
    >
      {side === 'prev' ? icon : null}
      {t(side === 'prev' ? 'book.prevItem' : 'book.nextItem')}
      {side === 'next' ? icon : null}
    </button>
  );
}

export function ItemPagerBar({ onPrev, onNext, busy, flush }: { onPrev?: () => void; onNext?: () => void; busy: PagerBusy; flush?: boolean }) {
  if (!onPrev && !onNext) return null;
  return (
    <div data-testid="item-pager" style={{ display: 'flex', gap: 8, width: '100%', maxWidth: MaxContentWidth, margin: '0 auto', padding: flush ? 0 : '0 8px', boxSizing: 'border-box' }}>
      <PagerButton side="prev" onPress={onPrev} disabled={busy != null} />
      <PagerButton side="next" onPress={onNext} disabled={busy != null} />
    </div>
  );
}
