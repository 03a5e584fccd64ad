// The confirmation dialog: `const { confirm, dialog } = useConfirmDialog()`; render `dialog` in the
// screen and `await confirm({ title, message, confirmLabel })`, which resolves true on confirm and
// false on cancel, a backdrop click or Escape.

import { useCallback, useEffect, useRef, useState, type ReactNode } from 'react';
import { useTranslation } from 'react-i18next';
import { useTheme } from '../theme/themeStore';
import { ModalActions, ModalTitle } from './ModalActions';
import { ModalCard } from './ModalCard';

export interface ConfirmOptions {
  title: string;
  message?: string;
  /** Defaults to the shared Cancel text. */
  cancelLabel?: string;
  confirmLabel: string;
  /** Confirming deletes something: the confirm button is drawn red. */
  destructive?: boolean;
}

export interface ConfirmDialogProps extends ConfirmOptions {
  visible: boolean;
  onCancel: () => void;
  onConfirm: () => void;
}

export function ConfirmDialog({ visible, title, message, cancelLabel, confirmLabel, destructive, onCancel, onConfirm }: ConfirmDialogProps) {
  const { t } = useTranslation();
  const theme = useTheme();
  const cancelText = cancelLabel ?? t('boardSetup.saveCancel');
  return (
    <ModalCard visible={visible} onClose={onCancel} closeLabel={cancelText} label={title}>
      <ModalTitle>{title}</ModalTitle>
      {message ? <p style={{ margin: 0, color: theme.text, lineHeight: 1.4 }}>{message}</p> : null}
      <ModalActions onCancel={onCancel} cancelLabel={cancelText} primaryLabel={confirmLabel} onPrimary={onConfirm} destructive={destructive} />
    </ModalCard>
  );
}

export function useConfirmDialog(): { confirm: (options: ConfirmOptions) => Promise<boolean>; dialog: ReactNode } {
  const [options, setOptions] = useState<ConfirmOptions | null>(null);
  const pending = useRef<((answer: boolean) => void) | null>(null);

  const settle = useCallback((answer: boolean) => {
    const resolve = pending.current;
    pending.current = null;
    setOptions(null);
    resolve?.(answer);
  }, []);

  const confirm = useCallback((next: ConfirmOptions) => {
    // A question still open is answered "no" before the next one is asked.
    pending.current?.(false);
    setOptions(next);
    return new Promise<boolean>((resolve) => {
      pending.current = resolve;
    });
  }, []);

  // A screen that goes away with a question open answers it "no".
  useEffect(() => () => pending.current?.(false), []);

  const dialog = options ? (
    <ConfirmDialog visible {...options} onCancel={() => settle(false)} onConfirm={() => settle(true)} />
  ) : null;
  return { confirm, dialog };
}
