import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import { useState } from 'react';
import { afterEach, beforeAll, describe, expect, it, vi } from 'vitest';
import { changeLanguage } from '../i18n';
import { ModalCard, TextFieldDialog, ToolButton, useConfirmDialog } from '.';

beforeAll(async () => {
  await changeLanguage('en');
});

afterEach(cleanup);

function Card({ onClose }: { onClose: () => void }) {
  return (
    <ModalCard visible onClose={onClose} closeLabel="Cancel" label="Card">
      <p>inside</p>
      <button type="button">act</button>
    </ModalCard>
  );
}

describe('ModalCard', () => {
  it('takes the focus when it opens and gives it back when it closes', () => {
    function Host() {
      const [open, setOpen] = useState(false);
      return (
        <>
          <button type="button" onClick={() => setOpen(true)}>
            open
          </button>
          <ModalCard visible={open} onClose={() => setOpen(false)} closeLabel="Cancel" label="Card">
            <p>inside</p>
          </ModalCard>
        </>
      );
    }
    render(<Host />);
    const opener = screen.getByText('open');
    opener.focus();
    fireEvent.click(opener);
    expect(document.activeElement).toBe(screen.getByRole('dialog', { name: 'Card' }));
    fireEvent.keyDown(document, { key: 'Escape' });
    expect(screen.queryByRole('dialog')).toBeNull();
    expect(document.activeElement).toBe(opener);
  });

  it.each([
    ['Escape', 1, () => fireEvent.keyDown(document, { key: 'Escape' })],
    ['a backdrop click', 1, () => fireEvent.click(screen.getByRole('button', { name: 'Cancel' }))],
    ['a click on the card', 0, () => fireEvent.click(screen.getByText('inside'))],
    ['a click on a button in the card', 0, () => fireEvent.click(screen.getByText('act'))],
    ['another key', 0, () => fireEvent.keyDown(document, { key: 'Enter' })],
  ])('%s closes it %i time(s)', (_what, closes, act) => {
    const onClose = vi.fn();
    render(<Card onClose={onClose} />);
    act();
    expect(onClose).toHaveBeenCalledTimes(closes);
  });

  it('is at most 360 wide (720 when wide) over the dimmed backdrop, and renders nothing while hidden', () => {
    const { rerender } = render(<ModalCard visible={false} onClose={() => undefined} closeLabel="Cancel" />);
    expect(screen.queryByRole('dialog')).toBeNull();
    rerender(<ModalCard visible onClose={() => undefined} closeLabel="Cancel" />);
    expect(screen.getByRole('dialog').style.maxWidth).toBe('360px');
    expect(screen.getByRole('button', { name: 'Cancel' }).style.backgroundColor).toBe('rgba(0, 0, 0, 0.45)');
    rerender(<ModalCard visible wide onClose={() => undefined} closeLabel="Cancel" />);
    expect(screen.getByRole('dialog').style.maxWidth).toBe('720px');
  });

  it('stops listening for Escape once closed', () => {
    const onClose = vi.fn();
    const { rerender } = render(<ModalCard visible onClose={onClose} closeLabel="Cancel" />);
    rerender(<ModalCard visible={false} onClose={onClose} closeLabel="Cancel" />);
    fireEvent.keyDown(document, { key: 'Escape' });
    expect(onClose).not.toHaveBeenCalled();
  });
});

describe('useConfirmDialog', () => {
  let ask: ReturnType<typeof useConfirmDialog>['confirm'];
  function Screen() {
    const { confirm, dialog } = useConfirmDialog();
    ask = confirm;
    return <div>{dialog}</div>;
  }
  const question = { title: 'Delete book?', message: 'Delete “A”?', confirmLabel: 'Delete' };

  it.each([
    ['confirm', true, () => fireEvent.click(screen.getByText('Delete'))],
    ['cancel', false, () => fireEvent.click(screen.getByText('Cancel'))],
    ['backdrop', false, () => fireEvent.click(screen.getByTestId('modal-backdrop'))],
    ['Escape', false, () => fireEvent.keyDown(document, { key: 'Escape' })],
  ])('%s answers %s and closes the dialog', async (_what, expected, answer) => {
    render(<Screen />);
    let result: Promise<boolean> | undefined;
    act(() => {
      result = ask(question);
    });
    expect(screen.getByRole('dialog', { name: 'Delete book?' })).toBeTruthy();
    expect(screen.getByText('Delete “A”?')).toBeTruthy();
    act(() => answer());
    await expect(result).resolves.toBe(expected);
    expect(screen.queryByRole('dialog')).toBeNull();
  });

  it('answers an open question "no" when a new one is asked', async () => {
    render(<Screen />);
    let first: Promise<boolean> | undefined;
    let second: Promise<boolean> | undefined;
    act(() => {
      first = ask(question);
    });
    act(() => {
      second = ask({ ...question, title: 'Second?' });
    });
    await expect(first).resolves.toBe(false);
    act(() => fireEvent.click(screen.getByText('Delete')));
    await expect(second).resolves.toBe(true);
  });
});

describe('TextFieldDialog', () => {
  it('focuses the field, keeps Save disabled while the text is blank, and hands over the trimmed text', () => {
    const onConfirm = vi.fn();
    render(
      <TextFieldDialog visible title="Rename" initialValue="Old" placeholder="Position name" onCancel={() => undefined} onConfirm={onConfirm} />,
    );
    const field = screen.getByPlaceholderText('Position name') as HTMLInputElement;
    expect(document.activeElement).toBe(field);
    expect(field.value).toBe('Old');
    const save = screen.getByText('Save') as HTMLButtonElement;
    fireEvent.change(field, { target: { value: '   ' } });
    expect(save.disabled).toBe(true);
    fireEvent.keyDown(field, { key: 'Enter' });
    expect(onConfirm).not.toHaveBeenCalled();
    fireEvent.change(field, { target: { value: '  New name ' } });
    expect(save.disabled).toBe(false);
    fireEvent.click(save);
    fireEvent.keyDown(field, { key: 'Enter' });
    expect(onConfirm.mock.calls).toEqual([['New name'], ['New name']]);
  });

  it('starts again from the initial text each time it opens', () => {
    const props = { title: 'Rename', initialValue: 'Old', onCancel: () => undefined, onConfirm: () => undefined };
    const { rerender } = render(<TextFieldDialog visible {...props} />);
    fireEvent.change(screen.getByRole('textbox'), { target: { value: 'typed' } });
    rerender(<TextFieldDialog visible={false} {...props} />);
    rerender(<TextFieldDialog visible {...props} />);
    expect((screen.getByRole('textbox') as HTMLInputElement).value).toBe('Old');
  });
});

describe('ToolButton', () => {
  it('is named by its label, tells whether it is active, and calls back on press', () => {
    const onPress = vi.fn();
    const { rerender } = render(<ToolButton icon="help-circle-outline" label="Clear board" onPress={onPress} />);
    const button = screen.getByRole('button', { name: 'Clear board' });
    expect(button.getAttribute('aria-pressed')).toBe('false');
    expect(button.style.borderWidth).not.toBe('1.5px');
    fireEvent.click(button);
    expect(onPress).toHaveBeenCalledTimes(1);
    rerender(<ToolButton icon="help-circle-outline" label="Clear board" onPress={onPress} active />);
    expect(button.getAttribute('aria-pressed')).toBe('true');
    expect(button.style.borderWidth).toBe('1.5px');
    expect([button.style.width, button.style.height, button.style.borderRadius]).toEqual(['44px', '44px', '12px']);
  });
});
