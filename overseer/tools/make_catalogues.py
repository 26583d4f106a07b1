# Writes the message catalogues QDCOMmsg.txt and QDCOMTImsg.txt: each message line starts at
# its byte offset, the room between them filled with comment lines of "-".
import sys
msgs = {
 36: "Sending the transaction failed.",
 72: "Memory could not be allocated for %s.",
 129: "The host failed the QD transaction.",
 165: "Host system message: %s",
 849: "Upload refused (status 25).",
 885: "Upload refused (status 26/28).",
 926: "Upload refused (status 29).",
 1827: "Upload file header unreadable.",
 1861: "Record length %s of the upload file is below 1.",
 1915: "Upload status 05.",
 1937: "Upload status 06.",
 1970: "The upload file %s cannot be opened or read.",
 2060: "Upload refused (status 09).",
 2097: "Upload refused (status 10).",
 2135: "Upload status 12.",
 2159: "Upload status 13.",
 2186: "Upload status 14.",
 2213: "Upload status 16.",
 2241: "Upload status 17.",
 2270: "Upload status 18.",
 2299: "Status 19.",
 2315: "Status 20.",
 2334: "The host database is not available.",
 2446: "No .UPL in path, or error file not created.",
 2493: "Writing the upload error file failed.",
 2609: "Upload refused: table unknown (status 04).",
 2792: "The application is not authorised on the host.",
 2846: "Service identity refused.",
 2875: "The host answered the handshake with status 00.",
 2935: "The host table is locked.",
 3103: "The table is not known to the host.",
 3150: "The host refused the download request.",
 3198: "No data on host for table.",
 3227: "Writing the download file failed.",
 3275: "The host reported status 15.",
 3357: "Upload refused (status 23).",
 3388: "The download file %s cannot be created.",
 3493: "The host answered with an unknown status.",
 3600: "The host sent an invalid %s (%s); the transfer was refused.",
 3680: "ServiceUserId/ServicePassword not set in QDPE_2.INI [COMMUNICATIONS].",
 3760: "A compressed block of table %s from the host does not decode.",
 7465: "Upload refused (status 30).",
 7500: "Upload refused (status 31/32).",
 7538: "Upload refused (status 33).",
 7575: "Upload refused (status 34).",
 7611: "Upload refused (status 35).",
}
def build(msgs, header):
    out = bytearray(); first = True
    for off in sorted(msgs):
        gap = off - len(out)
        assert gap >= 0, off
        while gap > 0:
            if first and gap > len(header)+1:
                line = header; first = False
            else:
                line = "-" * min(gap - 1, 78)
            out += (line + "\n").encode(); gap = off - len(out)
        out += (msgs[off] + "\n").encode()
    for off, m in msgs.items():
        assert out[off:off+len(m)].decode() == m, off
    return bytes(out)
open("QDCOMmsg.txt","wb").write(build(msgs, "; QDCOM messages"))
open("QDCOMTImsg.txt","wb").write(build({91: "%s must be a number.", 118: "Bad value for %s."}, "; QDCOMTI"))
