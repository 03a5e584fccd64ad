// A text that may be megabytes long (an imported game's comment), drawn a part at a time: the first part
// at once, the next ones as the reader scrolls towards the end of what is drawn. Moving to another text
// costs what its first part does, whatever the length of either.

import { type CSSProperties, useEffect, useRef, useState } from 'react';

/** Characters drawn at first and added at a time. */
export const TEXT_PART = 4000;
/** Another part is drawn once the reader is this many pixels from the end of what is drawn. */
const NEAR_END = 400;

/** Where the drawn part of a text may end: after `length` characters, not inside a surrogate pair. */
export function partEnd(text: string, length: number): number {
  if (length >= text.length) return text.length;
  const code = text.charCodeAt(length - 1);
  return code >= 0xd800 && code <= 0xdbff ? length + 1 : length;
}

export function LongText({ text, style, testId }: { text: string; style: CSSProperties; testId?: string }) {
  const box = useRef<HTMLDivElement>(null);
  const [drawn, setDrawn] = useState({ text, end: partEnd(text, TEXT_PART) });
  const current = drawn.text === text ? drawn : { text, end: partEnd(text, TEXT_PART) };
  if (current !== drawn) setDrawn(current);

  useEffect(() => {
    const el = box.current;
    if (!el || current.end >= text.length) return;
    const more = () => {
      if (el.scrollHeight - el.scrollTop - el.clientHeight > NEAR_END) return;
      setDrawn((d) => (d.text === text ? { text, end: partEnd(text, d.end + TEXT_PART) } : d));
    };
    el.addEventListener('scroll', more, { passive: true });
    return () => el.removeEventListener('scroll', more);
  }, [text, current.end]);

  return (
    <div ref={box} data-testid={testId} data-drawn={current.end} data-length={text.length} style={style}>
      {current.end >= text.length ? text : text.slice(0, current.end)}
    </div>
  );
}
