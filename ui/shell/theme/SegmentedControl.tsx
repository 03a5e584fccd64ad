// The segmented control of the settings screen (theme and language): a rounded track in
// `backgroundSelected` with one segment per choice, the selected one in `background`.

import { useState, type HTMLAttributes } from 'react';
import { useTheme } from './themeStore';
import { Spacing } from './tokens';

export interface Segment<T extends string> {
  value: T;
  label: string;
  /** Extra attributes of the segment's button (element identifier, language, test hooks). */
  attributes?: HTMLAttributes<HTMLButtonElement> & Record<`data-${string}`, string>;
}

export interface SegmentedControlProps<T extends string> {
  segments: readonly Segment<T>[];
  selected: T;
  onChoose: (value: T) => void;
  /** Label size, already scaled. */
  fontSize: number;
  /** Inside a settings row: no top margin; `wrap` lets the segments wrap there. */
  embedded?: boolean;
  wrap?: boolean;
  ariaLabel?: string;
}

export function SegmentedControl<T extends string>({
  segments,
  selected,
  onChoose,
  fontSize,
  embedded = false,
  wrap = false,
  ariaLabel,
}: SegmentedControlProps<T>) {
  const theme = useTheme();
  const [pressed, setPressed] = useState<T | null>(null);
  return (
    <div
      role="tablist"
      aria-label={ariaLabel}
      style={{
        display: 'flex',
        flexDirection: 'row',
        flexWrap: embedded && wrap ? 'wrap' : 'nowrap',
        borderRadius: Spacing.three,
        padding: Spacing.half,
        gap: Spacing.half,
        marginTop: embedded ? 0 : Spacing.two,
        backgroundColor: theme.backgroundSelected,
      }}
    >
      {segments.map(({ value, label, attributes }) => {
        const isSelected = value === selected;
        return (
          <button
            {...attributes}
            key={value}
            type="button"
            role="tab"
            aria-selected={isSelected}
            onClick={() => onChoose(value)}
            onPointerDown={() => setPressed(value)}
            onPointerUp={() => setPressed(null)}
            onPointerLeave={() => setPressed(null)}
            style={{
              flex: '1 1 0',
              minHeight: 36,
              border: 'none',
              cursor: 'pointer',
              borderRadius: Spacing.two + Spacing.half,
              padding: `${Spacing.two}px ${Spacing.one}px`,
              backgroundColor: isSelected ? theme.background : 'transparent',
              color: isSelected ? theme.text : theme.textSecondary,
              opacity: !isSelected && pressed === value ? 0.7 : 1,
              fontSize,
              fontWeight: 600,
              textAlign: 'center',
              whiteSpace: 'nowrap',
            }}
          >
            {label}
          </button>
        );
      })}
    </div>
  );
}
