import { render, screen } from '@testing-library/react';
import { MemoryRouter } from 'react-router';
import { describe, expect, it } from 'vitest';
import { StackScreen, stackOptions, stackScreenOptions, useScreenOptions, type StackScreenOptions } from './stack';

function Screen({ options }: { options: StackScreenOptions }) {
  useScreenOptions(options);
  return <p>body</p>;
}

function renderStack(options: StackScreenOptions) {
  return render(
    <MemoryRouter>
      <StackScreen>
        <Screen options={options} />
      </StackScreen>
    </MemoryRouter>,
  );
}

describe('stack header options', () => {
  it('lays the given options over the shared ones, the title last', () => {
    const options = stackOptions({ title: 'Play', headerTitleAlign: 'left' });
    expect(options.title).toBe('Play');
    expect(options.headerTitleAlign).toBe('left');
    expect(options.headerTransparent).toBe(stackScreenOptions.headerTransparent);
    expect(options.headerTitle).toBeUndefined();
  });

  it('draws title and subtitle as one header element', async () => {
    renderStack(stackOptions({ title: 'Book', subtitle: 'Chapter 2' }));
    const heading = await screen.findByRole('heading');
    expect(heading.getAttribute('aria-label')).toBe('Book. Chapter 2');
    expect(heading.textContent).toBe('BookChapter 2');
  });

  it('keeps a given title renderer', async () => {
    renderStack(stackOptions({ title: 'x', subtitle: 'ignored', headerTitle: () => <span data-testid="own">own</span> }));
    expect(await screen.findByTestId('own')).toBeTruthy();
    expect(screen.queryByRole('heading')).toBeNull();
  });

  it('shows the plain title and the back button, or no header when hidden', async () => {
    const { unmount } = renderStack(stackOptions({ title: 'Saved positions' }));
    expect((await screen.findByTestId('stack-header')).textContent).toContain('Saved positions');
    expect(screen.getByRole('button', { name: 'Back' })).toBeTruthy();
    unmount();
    renderStack({ headerShown: false });
    expect(screen.queryByTestId('stack-header')).toBeNull();
    expect(screen.getByText('body')).toBeTruthy();
  });
});
