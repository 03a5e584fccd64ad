// The dialog frame every feature shares: a card at most 360 wide (720 when wide) that fades in over a
// backdrop of rgba(0,0,0,0.45). A click on the backdrop or Escape closes it; clicks inside the card do
// not. On opening, the first text field in the card takes the focus (else the card itself); on closing,
// the focus goes back to where it was.

import { useEffect, useRef, type CSSProperties, type ReactNode } from 'react';
import { createPortal } from 'react-dom';
import { useTheme } from '../theme/themeStore';
import { Spacing } from '../theme/tokens';

export const MODAL_BACKDROP = 'rgba(0,0,0,0.45)';
export const MODAL_MAX_WIDTH = 360;
export const MODAL_WIDE_MAX_WIDTH = 720;

export interface ModalCardProps {
  visible: boolean;
  onClose: () => void;
  /** Accessible name of the backdrop, which closes the dialog (usually the Cancel text). */
  closeLabel: string;
  /** Accessible name of the dialog (usually its title). */
  label?: string;
  wide?: boolean;
  /** Overrides the width limit (sheets: min(360, MaxContentWidth)). */
  maxWidth?: number;
  /** Corner radius of the card: 16 for dialogs, 20 for sheets. */
  radius?: number;
  /** Further style of the card (a sheet's height limit, for one). */
  cardStyle?: CSSProperties;
  testId?: string;
  children?: ReactNode;
}

const FOCUSABLE_FIELD = 'input:not([type=hidden]):not([disabled]), textarea:not([disabled])';

export function ModalCard({
  visible,
  onClose,
  closeLabel,
  label,
  wide = false,
  maxWidth,
  radius = 16,
  cardStyle,
  testId,
  children,
}: ModalCardProps) {
  const theme = useTheme();
  const card = useRef<HTMLDivElement>(null);
  const latestClose = useRef(onClose);
  latestClose.current = onClose;

  useEffect(() => {
    if (!visible) return undefined;
    const before = document.activeElement instanceof HTMLElement ? document.activeElement : null;
    const field = card.current?.querySelector<HTMLElement>(FOCUSABLE_FIELD);
    (field ?? card.current)?.focus();
    const onKey = (event: KeyboardEvent) => {
      if (event.key !== 'Escape') return;
      event.stopPropagation();
      latestClose.current();
    };
    document.addEventListener('keydown', onKey);
    return () => {
      document.removeEventListener('keydown', onKey);
      if (before?.isConnected) before.focus();
    };
  }, [visible]);

  if (!visible || typeof document === 'undefined') return null;
  return createPortal(
    <div
      data-testid={testId}
      style={{
        position: 'fixed',
        inset: 0,
        zIndex: 1000,
        display: 'flex',
        alignItems: 'center',
        justifyContent: 'center',
        padding: Spacing.three,
        animation: 'brenquist-fade-in 0.2s ease-out',
      }}
    >
      <div
        role="button"
        aria-label={closeLabel}
        data-testid="modal-backdrop"
        onClick={() => latestClose.current()}
        style={{ position: 'absolute', inset: 0, backgroundColor: MODAL_BACKDROP }}
      />
      <div
        ref={card}
        role="dialog"
        aria-modal="true"
        aria-label={label}
        tabIndex={-1}
        style={{
          position: 'relative',
          boxSizing: 'border-box',
          width: '100%',
          maxWidth: maxWidth ?? (wide ? MODAL_WIDE_MAX_WIDTH : MODAL_MAX_WIDTH),
          maxHeight: '100%',
          overflowY: 'auto',
          borderRadius: radius,
          padding: Spacing.four,
          display: 'flex',
          flexDirection: 'column',
          gap: Spacing.three,
          backgroundColor: theme.background,
          color: theme.text,
          outline: 'none',
          ...cardStyle,
        }}
      >
        {children}
      </div>
    </div>,
    document.body,
  );
}
