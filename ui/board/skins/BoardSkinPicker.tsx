import { useState, type ReactNode } from 'react';
import { BOARD_IMAGE_HEIGHT, BOARD_IMAGE_WIDTH } from '../geometry';
import { boardT, ms, Spacing, trackPreferenceChange, useBoardLanguage, useTheme } from '../shellDeps';
import { BOARD_SKINS, PIECE_SKINS, bundledWebImageSource } from './skins';
import { useBoardSkinStore } from './skinStore';

function SkinOption({
  n,
  selected,
  onPress,
  children,
  borderColor,
}: {
  n: number;
  selected: boolean;
  onPress: () => void;
  children: ReactNode;
  borderColor: string;
}) {
  const [pressed, setPressed] = useState(false);
  return (
    <button
      type="button"
      role="radio"
      aria-checked={selected}
      aria-label={boardT('explore.skinOption', { n })}
      onClick={onPress}
      onPointerDown={() => setPressed(true)}
      onPointerUp={() => setPressed(false)}
      onPointerLeave={() => setPressed(false)}
      style={{
        flexShrink: 0,
        display: 'flex',
        gap: 2,
        padding: 2,
        border: `2px solid ${selected ? borderColor : 'transparent'}`,
        borderRadius: 10,
        background: 'transparent',
        cursor: 'pointer',
        opacity: pressed && !selected ? 0.7 : 1,
      }}
    >
      {children}
    </button>
  );
}

function Row({ label, children }: { label: string; children: ReactNode }) {
  const theme = useTheme();
  return (
    <div style={{ display: 'flex', flexDirection: 'column', gap: Spacing.one }}>
      <div style={{ fontSize: ms(14), fontWeight: 600, color: theme.text }}>{label}</div>
      <div role="radiogroup" aria-label={label} style={{ display: 'flex', gap: Spacing.two, overflowX: 'auto', paddingBottom: Spacing.one }}>
        {children}
      </div>
    </div>
  );
}

/** Lets the user choose the board skin and the piece skin. */
export function BoardSkinPicker() {
  const theme = useTheme();
  useBoardLanguage();
  const boardSkin = useBoardSkinStore((s) => s.boardSkin);
  const pieceSkin = useBoardSkinStore((s) => s.pieceSkin);
  const setBoardSkin = useBoardSkinStore((s) => s.setBoardSkin);
  const setPieceSkin = useBoardSkinStore((s) => s.setPieceSkin);
  const boardW = ms(64);
  const boardH = (ms(64) * BOARD_IMAGE_HEIGHT) / BOARD_IMAGE_WIDTH;
  const kingSize = ms(30);
  return (
    <div data-testid="board-skin-picker" style={{ display: 'flex', flexDirection: 'column', gap: Spacing.three }}>
      <Row label={boardT('explore.boardSkin')}>
        {BOARD_SKINS.map((skin, i) => (
          <SkinOption
            key={skin.id}
            n={i + 1}
            selected={skin.id === boardSkin}
            borderColor={theme.text}
            onPress={() => {
              if (skin.id === boardSkin) return;
              trackPreferenceChange('board_skin', skin.id);
              setBoardSkin(skin.id);
            }}
          >
            <img
              src={bundledWebImageSource(skin.thumbnail).uri}
              alt=""
              loading="lazy"
              style={{ width: boardW, height: boardH, objectFit: 'cover', borderRadius: 6, display: 'block' }}
            />
          </SkinOption>
        ))}
      </Row>
      <Row label={boardT('explore.pieceSkin')}>
        {PIECE_SKINS.map((skin, i) => (
          <SkinOption
            key={skin.id}
            n={i + 1}
            selected={skin.id === pieceSkin}
            borderColor={theme.text}
            onPress={() => {
              if (skin.id === pieceSkin) return;
              trackPreferenceChange('piece_skin', skin.id);
              setPieceSkin(skin.id);
            }}
          >
            {(['red', 'black'] as const).map((side) => (
              <img
                key={side}
                src={bundledWebImageSource(skin.kingThumbnails[side]).uri}
                alt=""
                loading="lazy"
                style={{ width: kingSize, height: kingSize, objectFit: 'contain', display: 'block' }}
              />
            ))}
          </SkinOption>
        ))}
      </Row>
    </div>
  );
}
