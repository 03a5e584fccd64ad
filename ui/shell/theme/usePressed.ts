import { useMemo, useState } from 'react';

export interface PressHandlers {
  onPointerDown: () => void;
  onPointerUp: () => void;
  onPointerLeave: () => void;
}

/** Whether a control is being pressed, for the dimmed look of pressed controls. */
export function usePressed(): { pressed: boolean; pressHandlers: PressHandlers } {
  const [pressed, setPressed] = useState(false);
  const pressHandlers = useMemo(
    () => ({
      onPointerDown: () => setPressed(true),
      onPointerUp: () => setPressed(false),
      onPointerLeave: () => setPressed(false),
    }),
    [],
  );
  return { pressed, pressHandlers };
}
