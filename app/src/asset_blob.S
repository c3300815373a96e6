/* Embeds the stored asset streams. */
    .section .rodata
    .balign 16
    .global quarn_asset_blob
quarn_asset_blob:
    .incbin ASSET_BLOB_PATH
    .byte 0
    .section .note.GNU-stack,"",@progbits
