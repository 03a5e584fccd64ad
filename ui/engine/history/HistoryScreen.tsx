// The history tab: the player's rating and tier, and the finished games, newest first; each row opens
// the game in the review. A game's source is labelled by the route around the screen (in the interface's
// language), else with its stored titles.

import { useTranslation } from 'react-i18next';
import { Link } from 'react-router';
import { useTheme } from '../../shell/theme/themeStore';
import { ThemedText } from '../../shell/theme/ThemedText';
import { MaxContentWidth, Spacing } from '../../shell/theme/tokens';
import { levelForDepth } from '../play/levels';
import { OUTCOME_COLOR, tierForElo } from './elo';
import { gameSourceLabel, usePlayHistoryStore, type GameSource, type PlayedGame } from './historyStore';

type Translate = (key: string, options?: Record<string, unknown>) => string;
export type SourceLabel = (source: GameSource) => string;

const OUTCOME_KEY = { win: 'history.outcomeWin', draw: 'history.outcomeDraw', loss: 'history.outcomeLoss' } as const;

/** The texts of one row: outcome, level, move count, source and rating change (present ones only). */
export function historyRowTexts(game: PlayedGame, t: Translate, sourceLabel: SourceLabel = gameSourceLabel) {
  const level = levelForDepth(game.depth);
  const levelLabel =
    game.customDepth || !level ? t('history.depthFallback', { depth: game.depth }) : t(`play.difficulty${level.suffix}`);
  const moves = t('history.moveCount', { count: Math.ceil(game.uciMoves.length / 2) });
  const source = game.source ? sourceLabel(game.source) : '';
  const delta = game.eloAfter - game.eloBefore;
  const change = game.rated && delta !== 0 ? (delta > 0 ? `+${delta}` : `${delta}`) : '';
  const outcome = t(OUTCOME_KEY[game.outcome]);
  return {
    outcome,
    levelLabel,
    moves,
    source,
    change,
    delta,
    a11y: [outcome, levelLabel, moves, source, change].filter((s) => s !== '').join(', '),
  };
}

export function HistoryScreen({ sourceLabel }: { sourceLabel?: SourceLabel }) {
  const { t } = useTranslation();
  const tr = t as Translate;
  const theme = useTheme();
  const games = usePlayHistoryStore((s) => s.games);
  const elo = usePlayHistoryStore((s) => s.playerElo);
  return (
    <div data-testid="screen-history" style={{ display: 'flex', justifyContent: 'center', padding: Spacing.three, overflowY: 'auto', flex: 1 }}>
      <div style={{ width: '100%', maxWidth: MaxContentWidth, display: 'flex', flexDirection: 'column', gap: Spacing.three }}>
        <h1 style={{ margin: 0, color: theme.text, fontSize: 28 }}>{t('history.title')}</h1>
        <div
          data-testid="history-elo"
          style={{ padding: Spacing.three, borderRadius: 16, background: theme.backgroundElement, border: `1px solid ${theme.backgroundSelected}` }}
        >
          <ThemedText type="smallBold" themeColor="textSecondary" style={{ textTransform: 'uppercase', letterSpacing: 0.5 }}>
            {t('history.yourElo')}
          </ThemedText>
          <ThemedText type="title" style={{ fontSize: 44, lineHeight: '52px' }}>
            {elo}
          </ThemedText>
          <ThemedText type="small" themeColor="textSecondary">
            {t(`play.difficulty${tierForElo(elo)}`)}
          </ThemedText>
        </div>
        {games.length === 0 ? (
          <div data-testid="history-empty" style={{ textAlign: 'center', padding: Spacing.four }}>
            <div aria-hidden style={{ fontSize: 48, opacity: 0.35, color: theme.text }}>
              ♟
            </div>
            <ThemedText type="small" themeColor="textSecondary">
              {t('history.empty')}
            </ThemedText>
          </div>
        ) : (
          <ul style={{ listStyle: 'none', margin: 0, padding: 0, display: 'flex', flexDirection: 'column', gap: Spacing.two }}>
            {games.map((game, index) => {
              const row = historyRowTexts(game, tr, sourceLabel);
              const color = OUTCOME_COLOR[game.outcome];
              return (
                <li key={`${game.id}#${index}`}>
                  <Link
                    to={`/game-review?id=${encodeURIComponent(game.id)}`}
                    aria-label={row.a11y}
                    data-testid="history-row"
                    style={{
                      display: 'flex',
                      alignItems: 'center',
                      gap: Spacing.three,
                      padding: Spacing.three,
                      borderRadius: 12,
                      background: theme.backgroundElement,
                      border: `1px solid ${theme.backgroundSelected}`,
                      textDecoration: 'none',
                    }}
                  >
                    <span style={{ width: 10, height: 10, borderRadius: 5, background: color, flex: 'none' }} />
                    <span style={{ flex: 1, minWidth: 0 }}>
                      <ThemedText type="smallBold" style={{ color }}>
                        {row.outcome}
                      </ThemedText>
                      <ThemedText type="small" themeColor="textSecondary">
                        {row.levelLabel} · {row.moves}
                      </ThemedText>
                      {row.source && (
                        <ThemedText
                          type="small"
                          themeColor="textSecondary"
                          data-testid="history-row-source"
                          style={{ whiteSpace: 'nowrap', overflow: 'hidden', textOverflow: 'ellipsis' }}
                        >
                          {row.source}
                        </ThemedText>
                      )}
                    </span>
                    {row.change && (
                      <ThemedText type="smallBold" style={{ color: row.delta > 0 ? OUTCOME_COLOR.win : OUTCOME_COLOR.loss }}>
                        {row.change}
                      </ThemedText>
                    )}
                    <span aria-hidden style={{ color: theme.textSecondary, fontSize: 20 }}>
                      ›
                    </span>
                  </Link>
                </li>
              );
            })}
          </ul>
        )}
      </div>
    </div>
  );
}

export default HistoryScreen;
