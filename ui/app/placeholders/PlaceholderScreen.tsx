// A minimal screen for a route whose real screen arrives later: it names the route and shows its
// parameters as plain text.

import { useParams, useSearchParams } from 'react-router';
import { useScreenOptions, stackOptions } from '../../shell/navigation/stack';
import { ThemedText } from '../../shell/theme/ThemedText';
import { Spacing } from '../../shell/theme/tokens';

export function PlaceholderScreen({ screen, stack = true }: { screen: string; stack?: boolean }) {
  const params = useParams();
  const [query] = useSearchParams();
  useScreenOptions(stack ? stackOptions({ title: screen }) : {});
  const pairs = [...Object.entries(params), ...query.entries()].filter(([, v]) => v !== undefined && v !== '');
  return (
    <div data-screen={screen} data-testid={`screen-${screen}`} style={{ padding: Spacing.three, display: 'flex', flexDirection: 'column', gap: Spacing.two }}>
      <ThemedText type="subtitle">{screen}</ThemedText>
      {pairs.map(([k, v]) => (
        <ThemedText key={k} type="small" themeColor="textSecondary" data-param={k}>
          {k}: {v}
        </ThemedText>
      ))}
    </div>
  );
}
