// The crop step: the staged image under a crop frame that starts on the whole image; the image can be
// moved, zoomed and turned a quarter at a time; "Done" renders the area to a JPEG.

import { useState } from 'react';
import Cropper from 'react-easy-crop';
import { useTranslation } from 'react-i18next';
import { Icon } from '../../shell/icons/Icon';
import { Spacing, useTheme, usePressed } from '../../shell/theme';
import { ModalActions, ModalTitle } from '../../shell/widgets';
import { type CropArea, renderCropJpeg } from './cropImage';

export interface DesktopBoardCropperProps {
  src: string;
  confirming: boolean;
  onCancel: () => void;
  onConfirm: (jpeg: Blob) => void;
}

export function Spinner({ color, size = 28 }: { color: string; size?: number }) {
  return (
    <span
      role="progressbar"
      aria-busy="true"
      style={{
        display: 'inline-block',
        width: size,
        height: size,
        borderRadius: '50%',
        border: `3px solid ${color}`,
        borderRightColor: 'transparent',
        animation: 'brenquist-board-spin 0.9s linear infinite',
      }}
    />
  );
}

let spinStyleAdded = false;
export function ensureSpinStyle(): void {
  if (spinStyleAdded || typeof document === 'undefined') return;
  spinStyleAdded = true;
  const el = document.createElement('style');
  el.textContent = '@keyframes brenquist-board-spin { to { transform: rotate(360deg); } } .board-setup-cropper { background: #1a1a1a; }';
  document.head.appendChild(el);
}

export function DesktopBoardCropper({ src, confirming, onCancel, onConfirm }: DesktopBoardCropperProps) {
  const { t } = useTranslation();
  const theme = useTheme();
  const [crop, setCrop] = useState({ x: 0, y: 0 });
  const [zoom, setZoom] = useState(1);
  const [rotation, setRotation] = useState(0);
  const [aspect, setAspect] = useState(9 / 10);
  const [area, setArea] = useState<CropArea | null>(null);
  const rotate = usePressed();
  ensureSpinStyle();

  const done = async () => {
    if (!area || confirming) return;
    const jpeg = await renderCropJpeg(src, area, rotation);
    if (jpeg) onConfirm(jpeg);
  };

  return (
    <>
      <ModalTitle>{t('boardSetup.recognize.cropTitle')}</ModalTitle>
      <div style={{ position: 'relative', width: '100%', height: 440, borderRadius: 12, overflow: 'hidden' }} className="board-setup-cropper">
        <Cropper
          image={src}
          crop={crop}
          zoom={zoom}
          rotation={rotation}
          aspect={aspect}
          showGrid
          objectFit="contain"
          onCropChange={setCrop}
          onZoomChange={setZoom}
          onCropComplete={(_pct, pixels) => setArea(pixels)}
          onMediaLoaded={(size) => {
            // the frame starts on the whole image
            const turned = rotation % 180 !== 0;
            setAspect(turned ? size.naturalHeight / size.naturalWidth : size.naturalWidth / size.naturalHeight);
          }}
          classes={{ containerClassName: 'board-setup-cropper' }}
        />
        {confirming ? (
          <div data-testid="crop-veil" style={{ position: 'absolute', inset: 0, backgroundColor: 'rgba(0,0,0,0.35)', display: 'flex', alignItems: 'center', justifyContent: 'center' }}>
            <Spinner color="#ffffff" />
          </div>
        ) : null}
      </div>
      <button
        type="button"
        data-testid="crop-rotate"
        disabled={confirming}
        onClick={() => {
          setRotation((r) => (r + 90) % 360);
          setAspect((a) => 1 / a);
          setZoom(1);
          setCrop({ x: 0, y: 0 });
        }}
        {...rotate.pressHandlers}
        style={{
          alignSelf: 'center',
          display: 'inline-flex',
          alignItems: 'center',
          gap: Spacing.one,
          padding: `${Spacing.one}px ${Spacing.three}px`,
          borderRadius: 10,
          border: 'none',
          backgroundColor: theme.backgroundElement,
          color: theme.text,
          cursor: confirming ? 'default' : 'pointer',
          opacity: confirming ? 0.4 : rotate.pressed ? 0.7 : 1,
          font: 'inherit',
        }}
      >
        <Icon name="reload-outline" size={18} />
        {t('boardSetup.recognize.cropRotate')}
      </button>
      <ModalActions onCancel={onCancel} primaryLabel={t('boardSetup.recognize.cropChoose')} onPrimary={() => void done()} primaryDisabled={confirming} />
    </>
  );
}
