// What an import could not read, one line per problem: the file, the game and the reason.

import { useState } from 'react';
import { useTranslation } from 'react-i18next';
import { type ImportProblem, importProblemMessage } from '../../setup/import';
import { Icon } from '../../shell/icons/Icon';
import { Spacing, ms, useTheme } from '../../shell/theme';

/** This many lines are listed at first; "Show all" lists every one, in a box that scrolls. */
const SHOWN = 30;

export function ImportProblemList({ problems }: { problems: readonly ImportProblem[] }) {
  const { t } = useTranslation();
  const theme = useTheme();
  const [all, setAll] = useState(false);
  if (problems.length === 0) return null;
  const shown = all ? problems : problems.slice(0, SHOWN);
  return (
    <div
      data-testid="import-problems"
      style={{
        display: 'flex',
        flexDirection: 'column',
        gap: Spacing.one,
        padding: Spacing.three,
        borderRadius: 12,
        background: theme.backgroundElement,
        border: `1px solid ${theme.backgroundSelected}`,
      }}
    >
      <div style={{ display: 'flex', alignItems: 'center', gap: Spacing.two, color: theme.text, fontWeight: 600, fontSize: ms(15) }}>
        <Icon name="warning-outline" size={18} />
        {t('userBook.problemsTitle', { count: problems.length })}
      </div>
      <ul
        data-testid="import-problem-lines"
        style={{
          margin: 0,
          paddingLeft: Spacing.four,
          color: theme.textSecondary,
          fontSize: ms(13),
          lineHeight: 1.45,
          ...(all ? { maxHeight: 320, overflowY: 'auto' as const } : {}),
        }}
      >
        {shown.map((problem, i) => {
          const { key, values } = importProblemMessage(problem);
          const where = [problem.fileName, problem.game ? `#${problem.game}` : null, problem.title].filter(Boolean).join(' · ');
          return (
            <li key={i}>
              {where ? <span style={{ color: theme.text }}>{where}: </span> : null}
              {t(`boardSetup.importProblems.${key}`, values)}
            </li>
          );
        })}
      </ul>
      {!all && problems.length > SHOWN ? (
        <button
          type="button"
          data-testid="import-problems-all"
          onClick={() => setAll(true)}
          style={{
            alignSelf: 'flex-start',
            background: 'none',
            border: 'none',
            padding: 0,
            color: theme.text,
            textDecoration: 'underline',
            fontSize: ms(13),
            cursor: 'pointer',
          }}
        >
          {t('userBook.problemsShowAll', { count: problems.length })}
        </button>
      ) : null}
    </div>
  );
}
