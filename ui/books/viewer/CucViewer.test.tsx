import { act, fireEvent, render, screen } from '@testing-library/react';
import { MemoryRouter } from 'react-router';
import { beforeAll, describe, expect, it } from 'vitest';
import { changeLanguage } from '../../shell/i18n';
import { readCuc, useStudyProgressStore } from '../study';
import { FORK_ITEM } from '../study/__fixtures__/forkItem';
import { StackScreen } from '../../shell/navigation/stack';
import { CucViewer } from './CucViewer';

beforeAll(async () => {
  await changeLanguage('en');
});

const item = (id = 7) => readCuc({ ...structuredClone(FORK_ITEM), id });
const press = (key: string) => act(() => void fireEvent.keyDown(window, { key }));

function view(cuc = item(), recordKey = 'vkr:7') {
  return render(
    <MemoryRouter>
      <CucViewer cuc={cuc} title={cuc.title} recordKey={recordKey} />
    </MemoryRouter>,
  );
}

describe('study viewer', () => {
  it('restudy is off until the line was seen to its end; reaching the end marks it once', () => {
    useStudyProgressStore.getState().reset();
    view(item(), 'vkr:70');
    const restudy = () => screen.getByTestId('ctl-restudy') as HTMLButtonElement;
    expect(restudy().disabled).toBe(true);
    for (let i = 0; i < 5; i++) press('ArrowRight');
    expect(restudy().disabled).toBe(true);
    press('ArrowRight');
    expect(restudy().disabled).toBe(false);
    const first = useStudyProgressStore.getState().studied;
    expect(Object.keys(first)).toEqual(['vkr:70@0/{"type":"main"}']);
    // going back and forward again writes nothing
    press('ArrowLeft');
    press('ArrowRight');
    expect(useStudyProgressStore.getState().studied).toBe(first);
    act(() => restudy().click());
    expect(useStudyProgressStore.getState().studied).toEqual({});
  });

  it('a choosing point is never marked studied', () => {
    useStudyProgressStore.getState().reset();
    view(item(), 'vkr:71');
    press('End');
    press('Home');
    const keys = Object.keys(useStudyProgressStore.getState().studied);
    expect(keys.some((k) => k.endsWith('{"type":"footnote","footnoteId":1}'))).toBe(false);
  });

  it('the flip survives another item, the place does not', () => {
    const { rerender } = view();
    press('ArrowRight');
    act(() => screen.getByTestId('ctl-flip').click());
    rerender(
      <MemoryRouter>
        <CucViewer cuc={item(8)} title="x" recordKey="vkr:8" />
      </MemoryRouter>,
    );
    expect(screen.getByTestId('ctl-flip').getAttribute('aria-pressed')).toBe('true');
    expect((screen.getByTestId('ctl-prev') as HTMLButtonElement).disabled).toBe(true);
  });

  it('keys typed into a text field are left alone', () => {
    view();
    const input = document.createElement('input');
    document.body.appendChild(input);
    act(() => void fireEvent.keyDown(input, { key: 'ArrowRight' }));
    expect((screen.getByTestId('ctl-prev') as HTMLButtonElement).disabled).toBe(true);
    input.remove();
  });

  it('titles and comments are shown as text', () => {
    const cuc = item();
    const markup = '<img src=x onerror=alert(1)>';
    cuc.title = markup;
    cuc.mainline.moves[0].note = markup;
    render(
      <MemoryRouter>
        <StackScreen>
          <CucViewer cuc={cuc} title={cuc.title} subtitle={markup} />
        </StackScreen>
      </MemoryRouter>,
    );
    press('ArrowRight');
    expect(screen.getByTestId('stack-header').textContent).toContain(markup);
    expect(screen.getByTestId('comment-text').textContent).toBe(markup);
    expect(document.querySelector('img[src="x"]')).toBeNull();
  });
});
