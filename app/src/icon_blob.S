/* Embeds the raw 32 x 32 RGBA default window icon. */
    .section .rodata
    .balign 16
    .global quarn_default_window_icon
quarn_default_window_icon:
    .incbin ICON_RGBA_PATH
    .section .note.GNU-stack,"",@progbits
