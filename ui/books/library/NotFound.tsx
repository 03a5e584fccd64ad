// The screen of a route that names no book (or a book without a guide).

import { stackOptions, useScreenOptions } from '../../shell/navigation';
import { Spacing, useTheme } from '../../shell/theme';

export function NotFoundMessage({ title, text }: { title: string; text: string }) {
  const theme = useTheme();
  useScreenOptions(stackOptions({ title }));
  return (
    <div data-testid="book-not-found" style={{ flex: 1, display: 'flex', alignItems: 'center', justifyContent: 'center', padding: Spacing.four, color: theme.text, textAlign: 'center' }}>
      {text}
    </div>
  );
}
