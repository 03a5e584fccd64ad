// The "From photo" dialog: paste or pick an image, crop it, then wait for the models and the reading.

import { useEffect } from 'react';
import { useTranslation } from 'react-i18next';
import { Icon } from '../../shell/icons/Icon';
import { PLAY_ACCENT, Spacing, useTheme, useThemeMode, usePressed } from '../../shell/theme';
import { ModalCard, ModalTitle } from '../../shell/widgets';
import { DesktopBoardCropper, Spinner, ensureSpinStyle } from './DesktopBoardCropper';
import { recognitionErrorKey } from './models';
import type { BoardRecognition } from './useBoardRecognition';

function ChoiceButton({ icon, label, onPress, testId }: { icon: string; label: string; onPress: () => void; testId: string }) {
  const theme = useTheme();
  const { pressed, pressHandlers } = usePressed();
  return (
    <button
      type="button"
      data-testid={testId}
      onClick={onPress}
      {...pressHandlers}
      style={{
        flex: '1 1 0',
        minHeight: 72,
        display: 'flex',
        flexDirection: 'column',
        alignItems: 'center',
        justifyContent: 'center',
        gap: Spacing.one,
        borderRadius: 12,
        border: 'none',
        backgroundColor: theme.backgroundElement,
        color: theme.text,
        cursor: 'pointer',
        opacity: pressed ? 0.7 : 1,
        font: 'inherit',
        fontWeight: 600,
      }}
    >
      <Icon name={icon} size={24} />
      {label}
    </button>
  );
}

export function RecognizePhotoModal({ rec }: { rec: BoardRecognition }) {
  const { t } = useTranslation();
  const theme = useTheme();
  const accent = PLAY_ACCENT[useThemeMode()];
  const cropShown = rec.cropSrc != null;
  const busy = rec.phase === 'downloading' || rec.phase === 'recognizing' || (rec.phase === 'picking' && !cropShown);
  const confirming = cropShown && (rec.phase === 'picking' || rec.phase === 'downloading' || rec.phase === 'recognizing');
  ensureSpinStyle();

  const { open, pasteClipboard } = rec;
  const takePaste = open && !busy && !confirming;
  useEffect(() => {
    if (!takePaste) return undefined;
    const onPaste = (event: ClipboardEvent) => {
      event.preventDefault();
      pasteClipboard();
    };
    window.addEventListener('paste', onPaste);
    return () => window.removeEventListener('paste', onPaste);
  }, [takePaste, pasteClipboard]);

  const errorLine = rec.error ? (
    <p role="alert" data-testid="recognize-error" style={{ margin: 0, color: '#c4352b' }}>
      {t(recognitionErrorKey(rec.error))}
    </p>
  ) : null;

  const status =
    rec.phase === 'downloading'
      ? t('boardSetup.recognize.downloading', { percent: rec.progress == null ? '…' : Math.round(100 * rec.progress) })
      : rec.phase === 'picking'
        ? t('boardSetup.recognize.picking')
        : t('boardSetup.recognize.running');

  return (
    <ModalCard visible={rec.open} onClose={rec.closeModal} closeLabel={t('boardSetup.saveCancel')} label={t('boardSetup.recognize.title')} wide={cropShown} testId="recognize-modal">
      {cropShown ? (
        <>
          {errorLine}
          <DesktopBoardCropper src={rec.cropSrc!} confirming={confirming} onCancel={rec.cancelCrop} onConfirm={rec.confirmCrop} />
        </>
      ) : (
        <>
          <ModalTitle>{t('boardSetup.recognize.title')}</ModalTitle>
          <p style={{ margin: 0, color: theme.textSecondary, lineHeight: 1.4 }}>
            {t('boardSetup.recognize.hintDesktop')}
            {rec.modelsCached ? '' : ` ${t('boardSetup.recognize.hintFirstDownload')}`}
          </p>
          {busy ? (
            <div data-testid="recognize-busy" style={{ display: 'flex', alignItems: 'center', gap: Spacing.two, color: theme.text }}>
              <Spinner color={accent.primary} />
              <span>{status}</span>
            </div>
          ) : (
            <div style={{ display: 'flex', gap: Spacing.two }}>
              <ChoiceButton icon="clipboard-outline" label={t('boardSetup.recognize.paste')} onPress={rec.pasteClipboard} testId="recognize-paste" />
              <ChoiceButton icon="images-outline" label={t('boardSetup.recognize.library')} onPress={rec.pickLibrary} testId="recognize-library" />
            </div>
          )}
          {errorLine}
          <button
            type="button"
            onClick={rec.closeModal}
            style={{ height: 46, borderRadius: 12, border: 'none', backgroundColor: theme.backgroundElement, color: theme.text, cursor: 'pointer', font: 'inherit', fontWeight: 600 }}
          >
            {t('boardSetup.saveCancel')}
          </button>
        </>
      )}
    </ModalCard>
  );
}
