// The viewer's settings sheet: comments on or off, spoken comments and their rate (books with speech),
// and the board and piece style.

import { useTranslation } from 'react-i18next';
import { BoardSkinPicker } from '../../board/boardView';
import { trackPreferenceChange } from '../../shell/remote/analytics';
import { MaxContentWidth, Spacing, useTheme } from '../../shell/theme';
import { ModalCard } from '../../shell/widgets';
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
  const maxHeight = Math.max(280, window.innerHeight - 2 * Spacing.four);
  return (
    <ModalCard
      visible={open}
      onClose={onClose}
      closeLabel={t('cuc.settingsClose')}
      label={t('cuc.settings')}
      maxWidth={Math.min(360, MaxContentWidth)}
      radius={20}
      cardStyle={{ maxHeight, gap: 0, padding: Spacing.three }}
      testId="cuc-settings"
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
    </ModalCard>
  );
}
