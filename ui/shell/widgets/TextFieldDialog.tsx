// A dialog with one text field (renaming, naming a new group): the field takes the focus on opening,
// Save is disabled while the trimmed text is empty, Enter saves, and `onConfirm` gets the trimmed text.

import { useEffect, useState, type ReactNode } from 'react';
import { useTranslation } from 'react-i18next';
import { useTheme } from '../theme/themeStore';
import { Spacing } from '../theme/tokens';
import { ModalActions, ModalTitle } from './ModalActions';
import { ModalCard } from './ModalCard';

export interface TextFieldDialogProps {
  visible: boolean;
  title: string;
  /** A line under the title. */
  hint?: string;
  /** The text the field starts with each time the dialog opens. */
  initialValue?: string;
  placeholder?: string;
  /** Defaults to the shared Save text. */
  confirmLabel?: string;
  /** Defaults to the shared Cancel text. */
  cancelLabel?: string;
  onCancel: () => void;
  onConfirm: (text: string) => void;
  /** Further fields under the text field. */
  children?: ReactNode;
}

export function TextFieldDialog({
  visible,
  title,
  hint,
  initialValue = '',
  placeholder,
  confirmLabel,
  cancelLabel,
  onCancel,
  onConfirm,
  children,
}: TextFieldDialogProps) {
  const { t } = useTranslation();
  const theme = useTheme();
  const [text, setText] = useState(initialValue);
  useEffect(() => {
    if (visible) setText(initialValue);
  }, [visible, initialValue]);
  const trimmed = text.trim();
  const save = () => {
    if (trimmed !== '') onConfirm(trimmed);
  };
  const cancelText = cancelLabel ?? t('boardSetup.saveCancel');
  return (
    <ModalCard visible={visible} onClose={onCancel} closeLabel={cancelText} label={title}>
      <ModalTitle>{title}</ModalTitle>
      {hint ? <p style={{ margin: 0, color: theme.textSecondary }}>{hint}</p> : null}
      <input
        type="text"
        value={text}
        placeholder={placeholder}
        aria-label={placeholder ?? title}
        onChange={(event) => setText(event.target.value)}
        onKeyDown={(event) => {
          if (event.key === 'Enter') save();
        }}
        style={{
          boxSizing: 'border-box',
          width: '100%',
          padding: `${Spacing.two}px ${Spacing.two + Spacing.one}px`,
          borderRadius: 10,
          border: `1px solid ${theme.backgroundSelected}`,
          backgroundColor: theme.backgroundElement,
          color: theme.text,
          fontSize: 16,
        }}
      />
      {children}
      <ModalActions
        onCancel={onCancel}
        cancelLabel={cancelText}
        primaryLabel={confirmLabel ?? t('boardSetup.saveConfirm')}
        onPrimary={save}
        primaryDisabled={trimmed === ''}
      />
    </ModalCard>
  );
}
