// The viewer's settings sheet: comments on or off, spoken comments and their rate (books with speech),
// and the board and piece style.

import { useTranslation } from 'react-i18next';
import { BoardSkinPicker } from '../../board/boardView';
import { trackPreferenceChange } from '../../shell/remote/analytics';
import { MaxContentWidth, Spacing, useTheme } from '../../shell/theme';
import { COMMENT_TTS_RATES, formatCommentTtsRate, useCommentOverlayStore } from './commentOverlay';
import { setLiveCommentTtsRate } from './seams';
import { Switch } from './widgets';

function SwitchRow({ title, hint, checked, onChange, testId }: { title: string; hint: string; checked: boolean; onChange: (on: boolean) => void; testId: string }) {
  const theme = useTheme();
  return (
    <div style={{ display: 'flex', alignItems: 'center', gap: 12, padding: '8px 0' }}>
      <div style={{ flex: '1 1 auto' }}>
        <div style={{ fontWeight: 600, color: theme.text }}>{title}</div>
        <div style={{ fontSize: 13, color: theme.textSecondary }}>{hint}</div>
      </div>
      <Switch checked={checked} onChange={onChange} label={title} offColor={theme.backgroundSelected} testId={testId} />
    </div>
  );
}

export function CucSettingsModal({ open, onClose, speechAvailable }: { open: boolean; onClose: () => void; speechAvailable: boolean }) {
  const { t } = useTranslation();
  const theme = useTheme();
  const s = useCommentOverlayStore();
  if (!open) return null;
  const maxHeight = Math.max(280, window.innerHeight - 2 * Spacing.four);
  return (
    <div
      data-testid="cuc-settings"
      style={{ position: 'fixed', inset: 0, zIndex: 100, display: 'flex', alignItems: 'center', justifyContent: 'center', animation: 'brenquist-fade 160ms ease-out' }}
    >
      <style>{'@keyframes brenquist-fade { from { opacity: 0; } to { opacity: 1; } }'}</style>
      <button
        type="button"
        aria-label={t('cuc.settingsClose')}
        data-testid="cuc-settings-backdrop"
        onClick={onClose}
        style={{ position: 'absolute', inset: 0, border: 'none', background: 'rgba(0, 0, 0, 0.45)', cursor: 'default' }}
      />
      <div
        role="dialog"
        aria-modal="true"
        aria-label={t('cuc.settings')}
        style={{
          position: 'relative',
          width: Math.min(360, MaxContentWidth),
          maxWidth: 'calc(100vw - 32px)',
          maxHeight,
          overflowY: 'auto',
          boxSizing: 'border-box',
          borderRadius: 20,
          padding: Spacing.three,
          background: theme.background,
          color: theme.text,
          boxShadow: '0 10px 30px rgba(0,0,0,0.3)',
        }}
      >
        <div style={{ fontSize: 18, fontWeight: 700, marginBottom: 8 }}>{t('cuc.settings')}</div>
        <SwitchRow
          title={t('cuc.showComments')}
          hint={t('cuc.showCommentsHint')}
          checked={s.showComments}
          testId="switch-show-comments"
          onChange={(on) => {
            s.setShowComments(on);
            trackPreferenceChange('comment_visible', on ? 'on' : 'off');
          }}
        />
        {speechAvailable ? (
          <>
            <SwitchRow
              title={t('cuc.playCommentAudio')}
              hint={t('cuc.playCommentAudioHint')}
              checked={s.playCommentAudio}
              testId="switch-comment-audio"
              onChange={(on) => {
                s.setPlayCommentAudio(on);
                trackPreferenceChange('comment_audio', on ? 'on' : 'off');
              }}
            />
            {s.playCommentAudio ? (
              <div style={{ padding: '8px 0' }}>
                <div style={{ fontWeight: 600 }}>{t('cuc.commentAudioRate')}</div>
                <div style={{ fontSize: 13, color: theme.textSecondary, marginBottom: 6 }}>{t('cuc.commentAudioRateHint')}</div>
                <div style={{ display: 'flex', gap: 6, flexWrap: 'wrap' }}>
                  {COMMENT_TTS_RATES.map((rate) => {
                    const selected = rate === s.commentAudioRate;
                    return (
                      <button
                        key={rate}
                        type="button"
                        aria-pressed={selected}
                        onClick={() => {
                          if (selected) return;
                          s.setCommentAudioRate(rate);
                          trackPreferenceChange('comment_audio_rate', String(rate));
                          setLiveCommentTtsRate(rate);
                        }}
                        style={{
                          padding: '6px 12px',
                          borderRadius: 14,
                          border: `1px solid ${theme.backgroundSelected}`,
                          background: selected ? '#d49a38' : 'transparent',
                          color: selected ? '#fff' : theme.text,
                          cursor: 'pointer',
                          fontWeight: 600,
                        }}
                      >
                        {formatCommentTtsRate(rate)}
                      </button>
                    );
                  })}
                </div>
              </div>
            ) : null}
          </>
        ) : null}
        <div style={{ fontWeight: 700, margin: '12px 0 6px' }}>{t('explore.boardStyle')}</div>
        <BoardSkinPicker />
      </div>
    </div>
  );
}
