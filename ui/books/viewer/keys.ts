// Keyboard navigation of the viewer: which action a key stands for, and which focused elements keep
// their keys to themselves.

export type ViewerKeyAction =
  | { kind: 'pick'; index: number }
  | { kind: 'prev' }
  | { kind: 'next' }
  | { kind: 'rewind' }
  | { kind: 'end' };

/**
 * The action of a key: "1"-"9" pick a shown choice that exists; arrows and brackets step; Home and End
 * rewind and go to the end. Null: the key is left alone (its default action is kept).
 */
export function viewerKeyAction(key: string, choicesShown: boolean, choiceCount: number): ViewerKeyAction | null {
  if (/^[1-9]$/.test(key)) {
    const index = Number(key) - 1;
    return choicesShown && index < choiceCount ? { kind: 'pick', index } : null;
  }
  switch (key) {
    case 'ArrowLeft':
    case '[':
      return { kind: 'prev' };
    case 'ArrowRight':
    case ']':
      return { kind: 'next' };
    case 'Home':
      return { kind: 'rewind' };
    case 'End':
      return { kind: 'end' };
    default:
      return null;
  }
}

/** Text inputs, text areas, selection lists and editable content keep their keys. */
export function isEditableTarget(target: EventTarget | null): boolean {
  const el = target as HTMLElement | null;
  if (!el || typeof el.tagName !== 'string') return false;
  const tag = el.tagName.toLowerCase();
  return tag === 'input' || tag === 'textarea' || tag === 'select' || el.isContentEditable === true;
}
